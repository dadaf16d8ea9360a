/*
 * Passes the command line on unchanged and exits with the status returned.
 */
#include "obj2beetle/run.h"

int main(int argc, char* argv[]) {
  return runObj2Beetle(argc, argv);
}
