/*
 * Runs the frame on the command line with Molvent's settings.
 */
#include "afmwidth/settings.h"
#include "common/frame.h"

int main(int argc, char** argv) { return xy::run_program(xy::molvent_settings(), argc, argv); }
