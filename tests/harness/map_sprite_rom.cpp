#include "tests/harness/map_sprite_rom.h"

#include "tests/harness/encoders.h"

namespace map_sprite_rom {

std::array<Record, kRecordCount> ExampleRecords() {
  std::array<Record, kRecordCount> records{};
  records[0].sizeKind = 1;
  records[11].sizeKind = 2;
  records[91].sizeKind = records[92].sizeKind = records[93].sizeKind = 1;
  return records;
}

uint8_t PictureByte(int seed, int frame, int index) {
  return static_cast<uint8_t>(seed + 16 * frame + index % 16);
}

std::vector<uint8_t> Pictures(int sizeKind, int seed) {
  const int frameBytes = 128 << sizeKind;
  std::vector<uint8_t> bytes(static_cast<size_t>(3 * frameBytes));
  for (int frame = 0; frame < 3; ++frame) {
    for (int i = 0; i < frameBytes; ++i)
      bytes[static_cast<size_t>(frame * frameBytes + i)] = PictureByte(seed, frame, i);
  }
  return bytes;
}

uint32_t AddPictures(RomBuilder& rom, int sizeKind, int seed, bool raw) {
  const std::vector<uint8_t> pictures = Pictures(sizeKind, seed);
  return rom.Add(raw ? EncodeRaw(pictures) : EncodeLz77(pictures));
}

void PutTable(RomBuilder& rom, uint32_t address, const std::array<Record, kRecordCount>& records) {
  for (int id = 0; id < kRecordCount; ++id) {
    const uint32_t at = address + 8u * static_cast<uint32_t>(id);
    rom.Put16(at, records[static_cast<size_t>(id)].value);
    rom.Put16(at + 2, records[static_cast<size_t>(id)].sizeKind);
    rom.Put32(at + 4, records[static_cast<size_t>(id)].address);
  }
}

std::array<Record, kRecordCount> PutFullTable(RomBuilder& rom, uint32_t address) {
  std::array<Record, kRecordCount> records = ExampleRecords();
  for (int id = 0; id < kRecordCount; ++id) {
    Record& record = records[static_cast<size_t>(id)];
    record.value = static_cast<uint16_t>(id);
    record.address = AddPictures(rom, record.sizeKind, id);
  }
  PutTable(rom, address, records);
  return records;
}

std::vector<uint8_t> FigureFrames(int sizeKind) {
  // A ring round the picture's middle (its hole the 16 x 16 figure's), so
  // that a square figure reads the same whichever way its tiles are
  // ordered; the 16 x 16 one 12 pixels across, so that a list that puts a
  // unit's name right after its 16-pixel sprite keeps two blank columns
  // between them. The taller and wider figures reach a pixel short of
  // their pictures' edges, as a mounted unit's does, with ink in every
  // tile.
  const int width = sizeKind == 2 ? 32 : 16;
  const int height = sizeKind == 0 ? 16 : 32;
  const int tilesAcross = width / 8;
  auto figure = [&](int frame) {
    std::vector<uint8_t> bytes(static_cast<size_t>(width * height / 2), 0);
    const double shrink = frame == 1 ? 0.25 : 0.0;
    const double ax = width / 2.0 - 1.5 - shrink, ay = height / 2.0 - 1.5 - shrink;
    const double bx = 2.0 * (width / 2.0 - 1.5) / 6.5, by = 2.0 * (height / 2.0 - 1.5) / 6.5;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const double dx = x - (width - 1) / 2.0, dy = y - (height - 1) / 2.0;
        // Outside the outer ellipse or inside the hole (products, exact
        // for these quarters).
        if (dx * dx * ay * ay + dy * dy * ax * ax > ax * ax * ay * ay) continue;
        if (dx * dx * by * by + dy * dy * bx * bx < bx * bx * by * by) continue;
        const int tile = y / 8 * tilesAcross + x / 8;
        const size_t at = static_cast<size_t>(32 * tile + 4 * (y % 8) + x % 8 / 2);
        bytes[at] = static_cast<uint8_t>(bytes[at] | 1 << 4 * (x % 2));
      }
    }
    return bytes;
  };
  std::vector<uint8_t> frames;
  for (int frame = 0; frame < 3; ++frame) {
    const std::vector<uint8_t> bytes = figure(frame);
    frames.insert(frames.end(), bytes.begin(), bytes.end());
  }
  return frames;
}

std::array<Record, kRecordCount> PutFigureTable(RomBuilder& rom, uint32_t address) {
  const std::vector<uint8_t> frames = FigureFrames(0);
  const uint32_t figures = rom.Add(EncodeLz77(frames));
  std::array<Record, kRecordCount> records = ExampleRecords();
  for (int id = 0; id < kRecordCount; ++id) {
    Record& record = records[static_cast<size_t>(id)];
    record.value = static_cast<uint16_t>(id);
    record.address = record.sizeKind == 0 ? figures : AddPictures(rom, record.sizeKind, id);
  }
  PutTable(rom, address, records);
  return records;
}

}  // namespace map_sprite_rom
