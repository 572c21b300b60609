#pragma once

#include <cstdint>

// The colours of the report screen (0xRRGGBB); the level colours come from Gfx::LevelColor.
namespace Tarvelin::MainWindow::Palette {

inline constexpr int32_t Background = 0x0F1216;
inline constexpr int32_t Surface = 0x171B21; // cards and rows
inline constexpr int32_t PrimaryText = 0xE6E9EE;
inline constexpr int32_t SecondaryText = 0x8B95A3;
inline constexpr int32_t Line = 0x2A313B; // lines and idle outlines
inline constexpr int32_t Accent = 0x3B82F6;

} // namespace Tarvelin::MainWindow::Palette
