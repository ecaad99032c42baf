#include <iostream>

int main() {
  std::cout << "brisko\n";
  return 0;
}
