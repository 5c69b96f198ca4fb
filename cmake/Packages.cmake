find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(CLI11 REQUIRED)

pkg_check_modules(FLAC REQUIRED QUIET IMPORTED_TARGET flac++ flac ogg)
pkg_check_modules(SOXR REQUIRED QUIET IMPORTED_TARGET soxr)
pkg_check_modules(SQLITE REQUIRED QUIET IMPORTED_TARGET sqlite3)
pkg_check_modules(ZLIB REQUIRED QUIET IMPORTED_TARGET zlib)
pkg_check_modules(MD REQUIRED QUIET IMPORTED_TARGET libmd)
pkg_check_modules(PUGIXML REQUIRED QUIET IMPORTED_TARGET pugixml)
pkg_check_modules(UTF8PROC REQUIRED QUIET IMPORTED_TARGET libutf8proc)
pkg_check_modules(PANGOCAIRO REQUIRED QUIET IMPORTED_TARGET pangocairo)
pkg_check_modules(XCB REQUIRED QUIET IMPORTED_TARGET
    xcb xcb-randr xcb-xkb xcb-cursor xcb-icccm xcb-shape xcb-screensaver xcb-xfixes xkbcommon xkbcommon-x11)

# Loaded on first use, so that an encode does not pay for them: only their headers are needed to build.
pkg_check_modules(CURL REQUIRED QUIET libcurl)
pkg_check_modules(ARCHIVE REQUIRED QUIET libarchive)
