# The tests draw with the fonts scripts/setup installs and with nothing else the machine has: a
# desktop's other fonts change what fontconfig answers ("monospace" becomes another face, a letter
# falls back to another font) and with it every width and height the tests measure. This writes a
# fontconfig configuration that sees only the font files of those packages, with fontconfig's
# standard rules and the packages' own, but not the user's or the machine's local rules, and with
# a cache folder of its own in the build folder.
#
# Sets FERNSBY_TEST_FONTCONFIG (the configuration's path) and FERNSBY_TEST_FONTCONFIG_OTHER_MONO
# (the same fonts with "monospace" named as a face fontconfig does not mark fixed-pitch and that
# lacks the Arabic-Indic figures, as a desktop may name it), or leaves both empty where the package
# database cannot be read.

set(FERNSBY_TEST_FONTCONFIG "")
set(FERNSBY_TEST_FONTCONFIG_OTHER_MONO "")

# The font packages are the ones scripts/setup installs, read from its list so the two stay one.
set(_setup ${CMAKE_SOURCE_DIR}/scripts/setup)
file(STRINGS ${_setup} _setup_lines)
set(_font_packages)
set(_in_list OFF)
foreach(_line IN LISTS _setup_lines)
  if(_line MATCHES "^packages=\\(")
    set(_in_list ON)
  elseif(_in_list AND _line MATCHES "^\\)")
    break()
  elseif(_in_list)
    string(REGEX REPLACE "#.*" "" _line "${_line}")
    string(REGEX MATCHALL "fonts-[a-z0-9.+-]+" _found "${_line}")
    list(APPEND _font_packages ${_found})
  endif()
endforeach()

find_program(FERNSBY_DPKG_QUERY dpkg-query)
if(NOT _font_packages OR NOT FERNSBY_DPKG_QUERY)
  message(WARNING "The tests use the machine's own fonts: no font packages in scripts/setup, or no dpkg-query")
  return()
endif()

# fontconfig-config holds fontconfig's standard rules as Debian enables them.
execute_process(COMMAND ${FERNSBY_DPKG_QUERY} -L fontconfig-config ${_font_packages}
                OUTPUT_VARIABLE _owned ERROR_VARIABLE _dpkg_errors RESULT_VARIABLE _dpkg_result)
if(NOT _dpkg_result EQUAL 0)
  string(STRIP "${_dpkg_errors}" _dpkg_errors)
  message(WARNING "Not every font package is installed (run scripts/setup): ${_dpkg_errors}")
endif()
string(REPLACE "\n" ";" _owned "${_owned}")

set(_font_files)
set(_font_dirs)
set(_rules)
foreach(_path IN LISTS _owned)
  if(_path MATCHES "^/usr/share/fonts/.*\\.(ttf|otf|ttc|otc|pfb|pfa|pcf|pcf\\.gz)$" AND EXISTS "${_path}")
    list(APPEND _font_files "${_path}")
    get_filename_component(_dir "${_path}" DIRECTORY)
    list(APPEND _font_dirs "${_dir}")
  elseif(_path MATCHES "^/etc/fonts/conf\\.d/(.*\\.conf)$")
    set(_name "${CMAKE_MATCH_1}")
    if(NOT _name MATCHES "^5[01]-(user|local)\\.conf$")
      # Sorted by name below, as fontconfig reads conf.d.
      list(APPEND _rules "${_name}|${_path}")
    endif()
  endif()
endforeach()
if(NOT _font_files)
  message(WARNING "The tests use the machine's own fonts: none of ${_font_packages} is installed")
  return()
endif()
list(REMOVE_DUPLICATES _font_dirs)
# Debian's defaults for what its installer asks (hinting, bitmap faces), the same on every machine.
list(APPEND _rules "10-hinting-slight.conf|/usr/share/fontconfig/conf.avail/10-hinting-slight.conf"
                   "70-no-bitmaps.conf|/usr/share/fontconfig/conf.avail/70-no-bitmaps.conf")
list(REMOVE_DUPLICATES _rules)
list(SORT _rules)

set(_fonts_dir ${CMAKE_BINARY_DIR}/test-fonts)
set(_conf "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n")
list(JOIN _font_packages " " _named)
string(APPEND _conf "<!-- Written by tests/TestFonts.cmake: the fonts of ${_named} and nothing else. -->\n<fontconfig>\n")
foreach(_dir IN LISTS _font_dirs)
  string(APPEND _conf "  <dir>${_dir}</dir>\n")
endforeach()
# Caches are written here; the system's are still read, so the folders need no second scan.
string(APPEND _conf "  <cachedir>${_fonts_dir}/cache</cachedir>\n  <cachedir>/var/cache/fontconfig</cachedir>\n")
# The folders hold other packages' fonts too (fonts-noto-core shares its folder with a dozen
# more): each file is accepted by name, and every other one refused.
string(APPEND _conf "  <selectfont>\n    <acceptfont>\n")
foreach(_file IN LISTS _font_files)
  string(APPEND _conf "      <glob>${_file}</glob>\n")
endforeach()
string(APPEND _conf "    </acceptfont>\n    <rejectfont><glob>*</glob></rejectfont>\n  </selectfont>\n")
# The spellings /etc/fonts/fonts.conf turns into the generic names.
foreach(_spelling IN ITEMS "mono|monospace" "sans serif|sans-serif" "sans|sans-serif" "system ui|system-ui")
  string(REPLACE "|" ";" _pair "${_spelling}")
  list(GET _pair 0 _from)
  list(GET _pair 1 _to)
  string(APPEND _conf "  <match target=\"pattern\"><test qual=\"any\" name=\"family\"><string>${_from}</string></test>"
                      "<edit name=\"family\" mode=\"assign\" binding=\"same\"><string>${_to}</string></edit></match>\n")
endforeach()
foreach(_rule IN LISTS _rules)
  string(REGEX REPLACE "^[^|]*\\|" "" _rule "${_rule}")
  string(APPEND _conf "  <include ignore_missing=\"yes\">${_rule}</include>\n")
endforeach()
string(APPEND _conf "</fontconfig>\n")
file(CONFIGURE OUTPUT ${_fonts_dir}/fonts.conf CONTENT "${_conf}" @ONLY)

# Noto Sans Mono CJK SC (fonts-noto-cjk) is a fixed-width face a CJK desktop names, which
# fontconfig does not mark fixed-pitch, which lacks the Arabic-Indic figures and stands taller
# than DejaVu Sans Mono: the window must keep its shape with it too.
file(CONFIGURE OUTPUT ${_fonts_dir}/other-monospace.conf @ONLY CONTENT [=[
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include>@_fonts_dir@/fonts.conf</include>
  <match target="pattern">
    <test name="family"><string>monospace</string></test>
    <edit name="family" mode="prepend_first" binding="strong"><string>Noto Sans Mono CJK SC</string></edit>
  </match>
</fontconfig>
]=])

# Configured again when setup's list or an installed font package changes.
set(_watched ${_setup})
foreach(_package IN LISTS _font_packages ITEMS fontconfig-config)
  if(EXISTS /var/lib/dpkg/info/${_package}.list)
    list(APPEND _watched /var/lib/dpkg/info/${_package}.list)
  endif()
endforeach()
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_watched})

set(FERNSBY_TEST_FONTCONFIG ${_fonts_dir}/fonts.conf)
set(FERNSBY_TEST_FONTCONFIG_OTHER_MONO ${_fonts_dir}/other-monospace.conf)
