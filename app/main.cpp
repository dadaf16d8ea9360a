/*
 * Hands the arguments to runConversion and returns its status.
 */
#include "app/run.h"

int main(int argc, char* argv[]) {
  return runConversion(argc, argv);
}
