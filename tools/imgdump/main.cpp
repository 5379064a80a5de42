// imgdump IN [OUT.png]: shows how the library reads an image file.
#include <cstdio>
#include <iostream>

#include "tools/imgdump/imgdump.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr,
                     "usage: imgdump IN [OUT.png]\n"
                     "Loads IN (BMP, JPEG, PNG, BGRA, TGA or DDS) with its \"_a\" alpha image\n"
                     "when there is one, prints its format and size, and writes OUT.png.\n");
        return 64;
    }
    return vorn::imgdump::DumpImage(argv[1], argc == 3 ? argv[2] : "", std::cout);
}
