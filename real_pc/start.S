# Start-up of a real-mode program built by gcc -m16.
#
# The linker script puts the code in its own segment and the data (read-only data, data, BSS and
# the stack) in the segment behind it; the EXE header's SS names that data segment, so the
# loader has already relocated it. gcc's code assumes DS = ES = SS, with the upper halves of ESP
# and of every address register zero.
	.code16
	.section .text.start,"ax"
	.globl _start
_start:
	mov	%es, %bx		# DOS hands over with ES = the PSP
	mov	%ss, %ax
	mov	%ax, %ds
	mov	%ax, %es
	cld
	mov	$__bss_start, %di
	mov	$__bss_end, %cx
	sub	%di, %cx
	xor	%al, %al
	rep stosb
	mov	%ds, %ax
	mov	%bx, dos_psp_segment
	mov	%ax, dos_data_segment
	mov	%ax, %cs:dos_data_segment_in_code
	movl	$__stack_top, %esp
	# Give back to DOS the memory behind the stack, so that its heap can hand it out.
	mov	%bx, %es
	mov	%ax, %bx
	sub	dos_psp_segment, %bx
	add	$__stack_paragraphs, %bx
	mov	$0x4A, %ah
	int	$0x21
	push	%ds
	pop	%es
	calll	DosStart		# never returns

	# The data segment, for interrupt entries, which find DS unknown.
	.globl dos_data_segment_in_code
dos_data_segment_in_code:
	.word	0

	.section .bss
	.globl dos_psp_segment, dos_data_segment
dos_psp_segment:	.word 0
dos_data_segment:	.word 0
	.section .note.GNU-stack,"",@progbits
