#include <iostream>

#include "server/ServerVersion.h"

int main() {
  std::cout << "brisko-server " << BriskoServer::ServerVersion() << "\n";
  return 0;
}
