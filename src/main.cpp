#include "lib/startup.h"

int main(int argc, char** argv) { return vintra::run(argc, argv); }
