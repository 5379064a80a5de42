/*
 * Creates the shared generator on first use and returns that same object.
 */
#include "game/core/crt_random.h"

namespace vorn {

CrtRandom& SharedCrtRandom() {
    static CrtRandom generator;
    return generator;
}

}  // namespace vorn
