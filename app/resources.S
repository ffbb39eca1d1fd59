/* The stored layout of the main window, the board picture (as 32-bit rows)
   with its variants for denser screens (drawn at build time) and the window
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
  .incbin "board-stored.bmp"
settings_board_end:
  .balign 16
  .global settings_board_120_begin
  .global settings_board_120_end
settings_board_120_begin:
  .incbin "board@120.bmp"
settings_board_120_end:
  .balign 16
  .global settings_board_144_begin
  .global settings_board_144_end
settings_board_144_begin:
  .incbin "board@144.bmp"
settings_board_144_end:
  .balign 16
  .global settings_board_168_begin
  .global settings_board_168_end
settings_board_168_begin:
  .incbin "board@168.bmp"
settings_board_168_end:
  .balign 16
  .global settings_board_192_begin
  .global settings_board_192_end
settings_board_192_begin:
  .incbin "board@192.bmp"
settings_board_192_end:
  .balign 16
  .global settings_board_288_begin
  .global settings_board_288_end
settings_board_288_begin:
  .incbin "board@288.bmp"
settings_board_288_end:
  .balign 16
  .global settings_window_icon_begin
  .global settings_window_icon_end
settings_window_icon_begin:
  .incbin "window_icon.bin"
settings_window_icon_end:
  .section .note.GNU-stack,"",@progbits
