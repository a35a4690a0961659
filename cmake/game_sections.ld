/* The game's globals are gathered into named areas so that a soft reset can
   restore them from a snapshot and quick saves can store them byte for byte.
   Every object file of a game library (archives named libgame_*.a) gives up
   its .data and .bss here; nothing of the game is left in plain .data/.bss.
   ewram_data (the game's external-RAM globals) and kvd_state (the emulated
   hardware) are filled by section attributes and zeroed at every start. */
SECTIONS
{
  kvd_data : ALIGN(64)
  {
    __start_kvd_data = .;
    *libgame_*.a:*(.data .data.* .gnu.linkonce.d.*)
    . = ALIGN(64);
    __stop_kvd_data = .;
  }
}
INSERT BEFORE .data;

SECTIONS
{
  kvd_bss (NOLOAD) : ALIGN(64)
  {
    __start_kvd_bss = .;
    *libgame_*.a:*(.bss .bss.* .gnu.linkonce.b.* COMMON)
    . = ALIGN(64);
    __stop_kvd_bss = .;
  }
  ewram_data (NOLOAD) : ALIGN(64)
  {
    __start_ewram_data = .;
    *(ewram_data)
    . = ALIGN(64);
    __stop_ewram_data = .;
  }
  kvd_state (NOLOAD) : ALIGN(64)
  {
    __start_kvd_state = .;
    *(kvd_state)
    . = ALIGN(64);
    __stop_kvd_state = .;
  }
}
INSERT BEFORE .bss;
