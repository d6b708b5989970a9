/*
 * Hands the program a pointer to one static table of the module's version and functions.
 */
#include "platform/media/media_parts.h"

extern "C" __attribute__((visibility("default"))) const media::Module* HalvrenMediaModule()
{
    // Filled by position, so the order must be that of the fields in media::Module.
    static const media::Module module = {media::MODULE_VERSION, NewMovieEncoder, MakeFigure,
                                         FigureText, ImportMesh};
    return &module;
}
