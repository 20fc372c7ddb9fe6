#include <cstdio>

int main() {
  std::puts("inkvale-story: no command yet");
  return 0;
}
