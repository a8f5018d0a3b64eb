#pragma once

#include "KXShow/ShowDevice.h"

// The shaders and textures that turn one kind of planar picture into RGB. They are made in the current OpenGL 2.0
// context, are used only while it is current, and go with it.
class GlPictureProgram {
public:
    // Null when the shaders do not compile or link.
    static std::unique_ptr<GlPictureProgram> Create(PictureKind kind);

    // Covers the viewport with the picture.
    void Draw(const PlanarPicture& picture);

private:
    void Upload(const PlanarPicture& picture);

    KXSize m_textureSize;
};
