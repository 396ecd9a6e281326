// Memory from the system, with the failures tests can ask for.
#include <cstdlib>

#include "system/system.h"
#include "system/system_internal.h"

MemoryFaultPlan MemoryFaults = {0};

void ResetMemoryFaults() {
  MemoryFaults = MemoryFaultPlan{0};
}

void* LocalAlloc(UINT flags, size_t bytes) {
  TraceSystemCall("LocalAlloc");
  if (MemoryFaults.failAllocations > 0) {
    --MemoryFaults.failAllocations;
    return nullptr;
  }
  return flags & LMEM_ZEROINIT ? std::calloc(1, bytes) : std::malloc(bytes);
}

void* LocalFree(void* memory) {
  TraceSystemCall("LocalFree");
  std::free(memory);
  return nullptr;
}
