/* An MZ executable from gcc -m16 objects: the EXE header, the code segment (offsets from 0),
 * and the data segment (offsets from 0: read-only data, data, BSS, stack). The header's fields
 * are computed here, so objcopy -O binary writes the finished file. No relocations are needed:
 * the loader relocates CS and SS, and the start-up takes DS from SS. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)
STACK_SIZE = DEFINED(STACK_SIZE) ? STACK_SIZE : 0x2000;
HEADER_SIZE = 0x20;
SECTIONS
{
  .header 0 : AT(0) {
    SHORT(0x5A4D)                          /* "MZ" */
    SHORT(__file_size % 512)               /* bytes in the last page, 0 = whole */
    SHORT((__file_size + 511) / 512)       /* pages */
    SHORT(0)                               /* relocations */
    SHORT(HEADER_SIZE / 16)                /* header paragraphs */
    SHORT(__min_alloc)                     /* paragraphs needed behind the image */
    SHORT(0xFFFF)                          /* paragraphs wanted */
    SHORT(__data_paragraph)                /* SS */
    SHORT(__stack_top)                     /* SP */
    SHORT(0)                               /* checksum */
    SHORT(_start)                          /* IP */
    SHORT(0)                               /* CS */
    SHORT(0x1C)                            /* relocation table */
    SHORT(0)                               /* overlay number */
    . = HEADER_SIZE;
  }
  .text 0 : AT(HEADER_SIZE) {
    KEEP(*(.text.start))
    *(.text .text.*)
    . = ALIGN(16);
    __code_end = .;
  }
  __data_paragraph = __code_end / 16;
  .data 0 : AT(HEADER_SIZE + __code_end) {
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
    *(.data .data.*)
    . = ALIGN(2);
    __data_end = .;
  }
  .bss __data_end (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }
  __stack_top = __bss_end + STACK_SIZE;
  __stack_paragraphs = (__stack_top + 15) / 16;
  __file_size = HEADER_SIZE + __code_end + __data_end;
  __min_alloc = (__stack_top - __data_end + 15) / 16;
  ASSERT(__stack_top <= 0xFFF0, "data segment larger than 64 KB")
  ASSERT(__code_end <= 0x10000, "code segment larger than 64 KB")
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors) }
}
