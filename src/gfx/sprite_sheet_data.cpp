// Stand-in until the sheet generator lands: header only, all pixels keyed.
#include "gfx/sprite_sheet.h"

const uint16_t SpriteSheet[SheetWords] = {SheetWidth, SheetHeight};
