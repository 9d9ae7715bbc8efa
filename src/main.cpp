#include "app/FurrowCli.h"

int main(int argc, char** argv) { return furrow::RunFurrow(argc, argv); }
