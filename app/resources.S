/* The stored layout of the main window and the board picture, as data. */
  .section .rodata
  .balign 16
  .global settings_layout_begin
  .global settings_layout_end
settings_layout_begin:
  .incbin "template.layout"
settings_layout_end:
  .byte 0
  .balign 16
  .global settings_board_begin
  .global settings_board_end
settings_board_begin:
  .incbin "board.bmp"
settings_board_end:
  .section .note.GNU-stack,"",@progbits
