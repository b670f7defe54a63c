#pragma once

namespace kdd {

// Makes the C library's character type UTF-8 when the user's locale gives
// another one: a locale that is not installed (a fresh system without
// zh_CN.UTF-8) leaves the plain C locale, and Xlib, which converts window
// titles for the window manager through the character type, then garbles
// every Chinese title. Only the character type changes: dates and numbers
// keep the user's settings. Returns whether the character type is UTF-8
// afterwards.
bool ensureUtf8CharacterType();

} // namespace kdd
