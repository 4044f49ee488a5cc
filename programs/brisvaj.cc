/*
 * Runs the frame on the command line with Brisvaj's settings.
 */
#include "common/frame.h"
#include "encvector/settings.h"

int main(int argc, char** argv) { return xy::run_program(xy::brisvaj_settings(), argc, argv); }
