/* The stored layout of the main window, the board picture and the window
   icon (packed by packaging/pack_window_icon), as data. */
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
  .balign 16
  .global settings_window_icon_begin
  .global settings_window_icon_end
settings_window_icon_begin:
  .incbin "window_icon.bin"
settings_window_icon_end:
  .section .note.GNU-stack,"",@progbits
