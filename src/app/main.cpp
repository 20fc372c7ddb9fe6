#include "engine/log.h"

int main() {
  ink::Log("Inkvale starting");
  return 0;
}
