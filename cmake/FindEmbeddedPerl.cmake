# The embedding flags of the system Perl (libperl-dev), as ExtUtils::Embed reports them; sets TOVAN_PERL_FOUND and
# the imported target tovan_libperl.
find_program(PERL_PROGRAM perl)
if(PERL_PROGRAM)
  execute_process(COMMAND ${PERL_PROGRAM} -MConfig -e "print \$Config{archlibexp}, '/CORE'"
    OUTPUT_VARIABLE perl_core RESULT_VARIABLE perl_failed)
  execute_process(COMMAND ${PERL_PROGRAM} -MExtUtils::Embed -e ccopts
    OUTPUT_VARIABLE perl_ccopts OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${PERL_PROGRAM} -MExtUtils::Embed -e ldopts
    OUTPUT_VARIABLE perl_ldopts OUTPUT_STRIP_TRAILING_WHITESPACE)
  find_library(PERL_LIBRARY NAMES perl PATHS ${perl_core} NO_DEFAULT_PATH)
  if(NOT PERL_LIBRARY)
    find_library(PERL_LIBRARY NAMES perl)
  endif()
  if(NOT perl_failed AND PERL_LIBRARY AND EXISTS "${perl_core}/perl.h")
    separate_arguments(perl_ccopts UNIX_COMMAND "${perl_ccopts}")
    separate_arguments(perl_ldopts UNIX_COMMAND "${perl_ldopts}")
    # Only the defines and include folders; the warning and optimisation flags stay ours.
    list(FILTER perl_ccopts INCLUDE REGEX "^-[DI]")
    list(FILTER perl_ldopts INCLUDE REGEX "^-l")
    list(FILTER perl_ldopts EXCLUDE REGEX "^-lperl$")
    add_library(tovan_libperl INTERFACE IMPORTED)
    target_compile_options(tovan_libperl INTERFACE ${perl_ccopts})
    target_link_libraries(tovan_libperl INTERFACE ${PERL_LIBRARY} ${perl_ldopts})
    set(TOVAN_PERL_FOUND ON)
  endif()
endif()
