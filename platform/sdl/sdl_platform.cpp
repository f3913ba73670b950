// Placeholder until the SDL platform lands.
#include <SDL.h>
