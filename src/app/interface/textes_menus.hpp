// The texts both menus are made of: the greeting and the framed heading they open with, and the
// border line that closes them, joined into each menu when the program is built.
#pragma once

inline constexpr char kEnteteMenu[] =
    "\n+-------------+\n|| Bonjour ! ||\n+-------------+\n\n"
    "+----------------------------------------------------------------+\n"
    "|| Que voulez-vous faire ?\t\t\t\t\t||\n";
inline constexpr char kBordureMenu[] =
    "+----------------------------------------------------------------+\n";
