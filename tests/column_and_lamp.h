// A small drawing that the console and stream tests share: a column and a
// lamp, two circles with their height texts and no lines.
#pragma once

inline constexpr char ColumnAndLamp[] =
    "hq\n"
    "lg0\n"
    "ly0\n"
    "lt1\n"
    "lc1\n"
    "ci 1000 1000 500\n"
    "c2 1000 1000 1 0 \"0,3\n"
    "lc7\n"
    "ci 3000 1000 200\n"
    "c2 3000 1000 1 0 \"2,2,400\n";
