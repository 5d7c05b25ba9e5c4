// NullGraphicsDevice -- a graphics device that draws nothing: the program runs headless on it.
#pragma once

#include "resources/GraphicsDevice.h"

// Every draw, matrix, viewport, scissor, clear and present call returns at once, and texture
// creation, destruction and pixel replacement keep nothing, so no texture exists behind any id it
// is given.
class NullGraphicsDevice : public GraphicsDevice {
public:
    // The compressed-texture support it reports is only this flag, true unless the caller passes
    // false, so headless runs can take either texture path.
    explicit NullGraphicsDevice(bool compressedTextures = true) : compressedTextures(compressedTextures) {}

    bool SupportsCompressedTextures() const override { return compressedTextures; }
    void DrawBatch(const DeviceBatch&) override {}
    void SetProjectionMatrix(const Matrix4&) override {}
    void SetModelViewMatrix(const Matrix4&) override {}
    void SetViewport(const PixelRect&) override {}
    void SetScissor(bool, const PixelRect&) override {}
    void Clear(uint32_t, const Color&, float) override {}
    void Present() override {}

protected:
    void CreateTexture(int32_t, const TextureUpload&) override {}
    void DestroyTexture(int32_t) override {}
    void ReplaceTexturePixels(int32_t, int32_t, const PixelRect&, PixelFormat, const uint8_t*) override {}
    // There is no frame to read.
    bool ReadFramePixels(const PixelRect&, uint8_t*) override { return false; }

private:
    bool compressedTextures;
};
