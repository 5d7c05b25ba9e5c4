// ShippedShadersTest -- the game's shader files and fonts load through the resource manager over the shipped assets without a message.
#include "resources/shaders/ShippedShaderWorld.h"

namespace {

using ShippedShaders = ShippedShaderWorld;

// Each definition is loaded by its own name as a plain texture. It must come back as a Shader
// whose index equals its place in the definition list and that has at least one stage.
TEST_F(ShippedShaders, EveryDefinitionBuildsOnRealTextures)
{
    // A floor on the count, so an archive that lost most of its shaders fails instead of passing
    // over an almost empty list.
    ASSERT_GE(shaders->GetDefinitionCount(), 30u);
    for (size_t i = 0; i < shaders->GetDefinitionCount(); ++i) {
        const std::string name = shaders->GetDefinition(i).name;
        ResourceHandle& handle = Hold();
        LoadTextureByName(name, handle, TextureUsage::Plain);
        auto* shader = dynamic_cast<Shader*>(manager->Get(handle));
        ASSERT_NE(shader, nullptr) << name;
        EXPECT_EQ(shader->index, static_cast<int32_t>(i)) << name;
        ASSERT_FALSE(shader->stages.empty()) << name;
        for (const auto& stage : shader->stages) {
            // A stage with animation frames is checked through each frame rather than its single
            // texture.
            if (stage->animTextures.empty()) {
                EXPECT_NE(RealTexture(stage->texture), nullptr) << name;
            }
            for (const ResourceHandle& frame : stage->animTextures)
                EXPECT_NE(RealTexture(frame), nullptr) << name;
        }
    }
    std::vector<std::string> printed = NewLines();
    // The streamed message is evaluated only when the expectation fails, so front() is read only
    // when at least one line was printed.
    EXPECT_TRUE(printed.empty()) << printed.front();
}

// The pages hold characters 32 to 126 in 16 columns of cells from the top-left corner, each
// cell followed across and down by two clear texels.
TEST_F(ShippedShaders, FontsPlaceTheirGlyphsOnTheirPagesCells)
{
    std::vector<std::string> names;
    files.ListFiles("Textures/Fonts", "fnt", names, kLocationAssets, false, false, true);
    ASSERT_GE(names.size(), 4u);
    for (const std::string& name : names) {
        ResourceHandle& handle = Hold();
        manager->Load("Textures/Fonts/" + name, handle);
        auto* font = dynamic_cast<FontResource*>(manager->Get(handle));
        ASSERT_NE(font, nullptr) << name;
        auto* shader = dynamic_cast<Shader*>(manager->Get(font->GetShader()));
        ASSERT_NE(shader, nullptr) << name;
        // The glyph page is the texture of the font shader's first stage.
        const TextureResource* page = RealTexture(shader->stages[0]->texture);
        ASSERT_NE(page, nullptr) << name;
        for (int character : {' ', 'A', 'q', '~'}) {
            const FontGlyph* glyph = font->GetGlyph(font->GetGlyphIndex(character));
            ASSERT_NE(glyph, nullptr) << name;
            // The cell index counts from the space. 'A' (65) is cell 33, so it sits in column 1
            // and row 2: left = 1 × (width + 2) and top = 2 × (height + 2).
            int cell = character - 32;
            float width = static_cast<float>(glyph->width);
            float height = static_cast<float>(glyph->height);
            float left = static_cast<float>(cell % 16) * (width + 2.0f);
            float top = static_cast<float>(cell / 16) * (height + 2.0f);
            // Glyph edges are stored as fractions of the page, so they are scaled by the page size
            // into texels before comparing.
            EXPECT_NEAR(glyph->left * page->GetWidth(), left, 0.01f) << name << character;
            EXPECT_NEAR(glyph->top * page->GetHeight(), top, 0.01f) << name << character;
            EXPECT_NEAR(glyph->right * page->GetWidth(), left + width, 0.01f) << name << character;
            EXPECT_NEAR(glyph->bottom * page->GetHeight(), top + height, 0.01f) << name << character;
            // Every glyph keeps a 6-wide by 10-high proportion.
            EXPECT_EQ(height * 6.0f, width * 10.0f) << name;
        }
        // Character 200 lies outside 32 to 126. It maps to glyph 95, one past '~' (cell 94), and
        // that glyph has zero width.
        EXPECT_EQ(font->GetGlyphIndex(200), 95);
        EXPECT_EQ(FontResource::GetGlyphWidth(*font->GetGlyph(95)), 0);
        EXPECT_EQ(font->GetDefaultLineHeight(), font->GetSize());
    }
    std::vector<std::string> printed = NewLines();
    EXPECT_TRUE(printed.empty()) << printed.front();
}

} // namespace
