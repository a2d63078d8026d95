// The GLU tessellator's header as each system has it: on Windows it needs
// the system's own declarations first and calls its callbacks with the
// CALLBACK convention, which elsewhere is the ordinary one.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <GL/glu.h>
#else
#include <GL/glu.h>
#ifndef CALLBACK
#define CALLBACK GLAPIENTRY
#endif
#endif

// What gluTessCallback takes, on both systems.
using GluCallback = void(CALLBACK*)();
