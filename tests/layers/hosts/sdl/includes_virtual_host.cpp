// Planted: one host reaches sideways into another.
#include "platform/shell.h"
#include "hosts/virtual/virtual_host.h"

void PlantedSideways() { UseVirtualHost(); }
