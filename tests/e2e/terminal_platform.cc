// The shared scenarios on the game itself, on the terminal it reads.
#include "e2e/platform.h"

#include "e2e/game.h"

namespace e2e {

const Platform kPlatform{"terminal", &GameOptions, /*terminal_device=*/true,
                         /*posix_files=*/true, /*own_process=*/true, /*alternate_screen=*/true};

}  // namespace e2e
