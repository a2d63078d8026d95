// The console's Shift_JIS texts that both console styles show: the status
// line's labels, the warnings and the completion message.
#pragma once

#include "drawing/drawing.h"
#include "faces/faces.h"

// 【ZAF_VRML ver%s】
#define ZAF_TITLE "\x81yZAF_VRML ver%s\x81z"
// 文字: texts
#define ZAF_TEXTS "\x95\xb6\x8e\x9a:"
// 円: circles
#define ZAF_CIRCLES "\x89~:"
// 直線: straight lines
#define ZAF_LINES "\x92\xbc\x90\xfc:"
// VRMLfile【%s】を作成しました: the VRML file has been created
#define ZAF_COMPLETION_BEFORE "VRMLfile\x81y"
#define ZAF_COMPLETION_AFTER "\x81z\x82\xf0\x8d\xec\x90\xac\x82\xb5\x82\xdc\x82\xb5\x82\xbd"
#define ZAF_COMPLETION ZAF_COMPLETION_BEFORE "%s" ZAF_COMPLETION_AFTER

// One warning: the screen row of the host's console, the text with its
// number, and the number.
struct WarningText {
  int Warnings::*flag;
  int row;
  const char* text;
  int value;
};

inline constexpr WarningText WarningTexts[] = {
    // ［警告］ 線の数が %d 以上あります: 6000 or more lines
    {&Warnings::lineCount, 3,
     "\x81m\x8cx\x8d\x90\x81n \x90\xfc\x82\xcc\x90\x94\x82\xaa %d \x88\xc8\x8f\xe3\x82\xa0\x82\xe8"
     "\x82\xdc\x82\xb7",
     LineRows},
    // ［警告］ 面の数が %d 以上あります: 4000 or more faces
    {&Warnings::faceCount, 4,
     "\x81m\x8cx\x8d\x90\x81n \x96\xca\x82\xcc\x90\x94\x82\xaa %d \x88\xc8\x8f\xe3\x82\xa0\x82\xe8"
     "\x82\xdc\x82\xb7",
     FaceSignatureRoom},
    // ［警告］ 辺の数が %d 以上の面があります: a face with 100 or more edges
    {&Warnings::edgeCount, 5,
     "\x81m\x8cx\x8d\x90\x81n \x95\xd3\x82\xcc\x90\x94\x82\xaa %d \x88\xc8\x8f\xe3\x82\xcc\x96\xca"
     "\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7",
     MaxWalkSteps + 1},
    // ［警告］ 文字(高さ)の数が %d 以上あります: 3000 or more texts
    {&Warnings::textCount, 6,
     "\x81m\x8cx\x8d\x90\x81n \x95\xb6\x8e\x9a(\x8d\x82\x82\xb3)\x82\xcc\x90\x94\x82\xaa %d "
     "\x88\xc8"
     "\x8f\xe3\x82\xa0\x82\xe8\x82\xdc\x82\xb7",
     TextCapacity},
    // ［警告］ 面の探索を途中で打ち切りました: the face search was cut short
    {&Warnings::faceSearch, 7,
     "\x81m\x8cx\x8d\x90\x81n "
     "\x96\xca\x82\xcc\x92T\x8d\xf5\x82\xf0\x93r\x92\x86\x82\xc5\x91\xc5\x82"
     "\xbf\x90\xd8\x82\xe8\x82\xdc\x82\xb5\x82\xbd",
     0},
};

// The Lines console, which console.cpp hands each call to when it is the style.
struct Run;
void showLinesStatus(Run& run);
void showLinesProgress(Run& run, float percent);
void endLinesStatus(Run& run);
void showLinesWarnings(Run& run);
void showLinesCompletion(Run& run, const char* name);
void showLinesFatal(Run& run, const char* message);
