/* The game's code in two parts: first what runs from the start to the wait
   for a key and while it waits, then what only the end of a game, the
   failure report or a crash runs (the record, the word of the day, the
   report, the C++ runtime's unwinder and demangler). The system maps a
   program's code in blocks around each page it touches, so code that never
   runs next to code that does costs memory as if it ran. Added to the
   linker's own script; a function named here that is gone is no error. */
SECTIONS
{
  .text.waiting :
  {
    *(.text.startup .text.startup.*)
    /* What every game runs of those parts. */
    *(.text._ZN11PosixSystem12SettleRecordEv)
    *(.text._Z18LeaveFailureReasonSt17basic_string_viewIcSt11char_traitsIcEE)
    *(.text._Znwm .text._ZdlPv .text._ZdlPvm)
    *libc_nonshared.a:*(.text .text.*)
    /* The standard library's templates, kept once from whichever file came
       first, the record's too. */
    *(.text._ZNSt* .text._ZNKSt* .text._ZSt*)
    EXCLUDE_FILE(*libzenkapur_record.a:* *libzenkapur_system_posix.a:record_file.cc.o *libzenkapur_daily.a:*
                 *libzenkapur_console.a:failure.cc.o)
      *libzenkapur_*.a:*(.text .text.[!u]*)
    *zenkapur.cc.o(.text .text.[!u]*)
    EXCLUDE_FILE(*libzenkapur_record.a:* *libzenkapur_system_posix.a:record_file.cc.o *libzenkapur_daily.a:*
                 *libzenkapur_console.a:failure.cc.o
                 *libstdc++.a:cp-demangle.o *libstdc++.a:eh_personality.o *libgcc_eh.a:*)
      *(.text .text.[!u]*)
  }
}
INSERT BEFORE .text;

/* The constants beside the loader's tables, which every start reads: in
   their block of the file, and not in one with the unwinder's tables, which
   a waiting game never reads. Those of the parts above that only an ending
   runs stay with the unwinder's. */
SECTIONS
{
  .rodata :
  {
    EXCLUDE_FILE(*libzenkapur_record.a:* *libzenkapur_system_posix.a:record_file.cc.o *libzenkapur_daily.a:*
                 *libzenkapur_console.a:failure.cc.o
                 *libstdc++.a:cp-demangle.o *libstdc++.a:vterminate.o *libstdc++.a:snprintf_lite.o
                 *libgcc_eh.a:*)
      *(.rodata .rodata.* .gnu.linkonce.r.*)
  }
}
INSERT AFTER .rela.plt;
