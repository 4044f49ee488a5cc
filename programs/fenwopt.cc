/*
 * Runs the frame on the command line with Fenwopt's settings.
 */
#include "common/frame.h"
#include "dialogmod/settings.h"

int main(int argc, char** argv) { return xy::run_program(xy::fenwopt_settings(), argc, argv); }
