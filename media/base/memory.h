// Tracked heap: every library allocation carries a header that links it into
// one list, so leaks can be dumped and damaged headers found.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vorn {

void* AllocMemory(size_t size, const char* fileName, int line);
void* CallocMemory(size_t size, const char* fileName, int line);
// NULL is ignored (0); otherwise the block is released and 0 returned.
int FreeMemory(void* block);
// NULL allocates; on failure returns NULL and the old block stays valid.
void* ReallocMemory(void* block, size_t size, const char* fileName, int line);
void DumpMemory();
// 0 when every header is intact, -1 (logged) at the first damaged one.
int CheckMemory();

// Totals of live blocks.
int GetAllocTotalSize();
int GetAllocCount();

// Names of files dropped on the window, freed by FreeDroppedFiles.
std::vector<std::string>& DroppedFiles();
int FreeDroppedFiles();

}  // namespace vorn

#define VORN_ALLOC(size) ::vorn::AllocMemory((size), __FILE__, __LINE__)
#define VORN_CALLOC(size) ::vorn::CallocMemory((size), __FILE__, __LINE__)
#define VORN_REALLOC(block, size) ::vorn::ReallocMemory((block), (size), __FILE__, __LINE__)
#define VORN_FREE(block) ::vorn::FreeMemory(block)
