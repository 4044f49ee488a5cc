/*
 * Runs the frame on the command line with Pelvaro's settings.
 */
#include "afmsubst/settings.h"
#include "common/frame.h"

int main(int argc, char** argv) { return xy::run_program(xy::pelvaro_settings(), argc, argv); }
