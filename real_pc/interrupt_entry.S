# Calls into interrupt handlers and drivers, and the entries through which the machine calls
# this program's own routines.
#
# The register block both sides use (real_pc/registers.hpp):
#   0 ax  2 bx  4 cx  6 dx  8 si  10 di  12 bp  14 ds  16 es  18 carry (byte)  19 zero (byte)
	.code16
	.text

# void DosCallFar(uint32_t target /* segment:offset */, Registers* r)
# Calls `target` as INT would: flags, return address, IF cleared. The handler returns with IRET
# (or RETF 2); its registers and flags go back into *r.
	.globl DosCallFar
DosCallFar:
	pushl	%ebp
	movl	%esp, %ebp
	pushl	%ebx
	pushl	%esi
	pushl	%edi
	pushw	%ds
	pushw	%es
	movl	12(%ebp), %esi
	pushw	%si			# r, for the way back
	movl	8(%ebp), %eax
	pushfw				# the frame INT would build
	pushw	%cs
	pushw	$1f
	pushl	%eax			# target: offset, then segment, for the far return below
	movw	2(%si), %bx
	movw	4(%si), %cx
	movw	6(%si), %dx
	movw	10(%si), %di
	movw	12(%si), %bp
	movw	16(%si), %es
	movw	0(%si), %ax
	pushw	14(%si)
	movw	8(%si), %si
	popw	%ds
	cli
	lretw
1:	pushfw
	pushw	%ds
	pushw	%si
	pushw	%bp
	movw	%sp, %bp
	movw	8(%bp), %si		# r
	pushw	%ss
	popw	%ds
	movw	%ax, 0(%si)
	movw	%bx, 2(%si)
	movw	%cx, 4(%si)
	movw	%dx, 6(%si)
	movw	%di, 10(%si)
	movw	%es, 16(%si)
	popw	12(%si)			# bp
	popw	8(%si)			# si
	popw	14(%si)			# ds
	popw	%ax			# flags
	movb	%al, %bl
	andb	$1, %bl
	movb	%bl, 18(%si)
	shrb	$6, %al
	andb	$1, %al
	movb	%al, 19(%si)
	addw	$2, %sp
	popw	%es
	popw	%ds
	popl	%edi
	popl	%esi
	popl	%ebx
	popl	%ebp
	retl

# Entries of the program's own routines. Each saves every register (FS and GS too: the far
# accessors load FS and use it in the next instruction, which an interrupt may separate), finds the data segment,
# moves to a stack of its own unless it interrupted this program on its stack, and calls
# DosRoutine(slot, &registers) with the registers as they came in; the routine's changes to
# that block go back (a mouse event routine gets its event in AX..DI).
.macro ROUTINE_ENTRY name, slot, return
	.globl \name
\name:
	pushw	%fs
	pushw	%gs
	pushal
	pushw	%ds
	pushw	%es
	movw	%sp, %bp		# 16-bit: interrupted SS:BP addresses the saved registers
	movw	%cs:dos_data_segment_in_code, %ax
	movw	%ax, %ds
	movw	%ax, %es
	movw	%ss, %bx
	movl	%esp, %ecx
	movl	$entry_registers_\slot, %edi
	# the block from the pushal frame: EDI ESI EBP ESP EBX EDX ECX EAX above DS, ES
	movw	%ss:32(%bp), %dx
	movw	%dx, 0(%di)		# ax
	movw	%ss:20(%bp), %dx
	movw	%dx, 2(%di)		# bx
	movw	%ss:28(%bp), %dx
	movw	%dx, 4(%di)		# cx
	movw	%ss:24(%bp), %dx
	movw	%dx, 6(%di)		# dx
	movw	%ss:8(%bp), %dx
	movw	%dx, 8(%di)		# si
	movw	%ss:4(%bp), %dx
	movw	%dx, 10(%di)		# di
	movw	%ss:12(%bp), %dx
	movw	%dx, 12(%di)		# bp
	movw	%ss:2(%bp), %dx
	movw	%dx, 14(%di)		# ds
	movw	%ss:0(%bp), %dx
	movw	%dx, 16(%di)		# es
	cmpw	%ax, %bx
	je	2f
	movw	%ax, %ss
	movl	$entry_stack_\slot + 1024, %esp
	jmp	3f
2:	movzwl	%sp, %esp
3:	pushl	%ecx			# the interrupted SS:ESP
	pushw	%bx
	pushw	%bp
	cld
	pushl	$entry_registers_\slot
	pushl	$\slot
	calll	DosRoutine
	addl	$8, %esp
	popw	%bp
	popw	%bx
	popl	%ecx
	movl	$entry_registers_\slot, %edi
	movw	%bx, %ss
	movl	%ecx, %esp
	movw	0(%di), %dx
	movw	%dx, %ss:32(%bp)
	movw	2(%di), %dx
	movw	%dx, %ss:20(%bp)
	movw	4(%di), %dx
	movw	%dx, %ss:28(%bp)
	movw	6(%di), %dx
	movw	%dx, %ss:24(%bp)
	movw	8(%di), %dx
	movw	%dx, %ss:8(%bp)
	movw	10(%di), %dx
	movw	%dx, %ss:4(%bp)
	movw	14(%di), %dx
	movw	%dx, %ss:2(%bp)
	movw	16(%di), %dx
	movw	%dx, %ss:0(%bp)
	popw	%es
	popw	%ds
	popal
	popw	%gs
	popw	%fs
	\return
	.bss
entry_registers_\slot:	.skip 20
	.balign	4
entry_stack_\slot:	.skip 1024
	.text
.endm

	ROUTINE_ENTRY DosRoutineEntry0, 0, iret
	ROUTINE_ENTRY DosRoutineEntry1, 1, lretw

	.section .note.GNU-stack,"",@progbits
