/*
 * Each switch copies a whole set into the three shared pairs, which later drawing reads.
 */
#include "render/colors.h"

namespace render {

void UseScreenColors() {
    LandColors = ScreenLand;
    WaterColors = ScreenWater;
    WallColors = ScreenWall;
}

void UsePrinterColors() {
    LandColors = PrinterLand;
    WaterColors = PrinterWater;
    WallColors = PrinterWall;
}

}  // namespace render
