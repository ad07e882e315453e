#pragma once
// Reader of Zeiss CZI files: a chain of segments (file header, subblock
// directory, XML metadata, subblocks). The directory says which subblock
// supplies which image; the metadata gives sizes, channels, scenes and steps.
#include <cstdint>
#include <string>
#include <vector>

#include "readers/czi/CziFormat.h"
#include "readers/czi/CziMosaic.h"
#include "readers/framework/ReaderClass.h"
#include "readers/framework/SciImageReader.h"

namespace orbelin {

class TZeissCziReader : public TSciImageReader {
public:
  // What the reader keeps of each directory entry between Open and Close.
  struct TSubBlock {
    int32_t PixelType = 0;  // CZI pixel type code
    int64_t FilePosition = 0;
    int32_t Compression = 0;
    int32_t PyramidType = 0;
    int32_t PlaneCount = 0;
    TLevelTypes Dims;
    TDimensionSizes DimSizes{};
    int32_t MetadataSize = -1;  // these three are known once the subblock was read
    int32_t AttachmentSize = -1;
    int64_t DataSize = -1;
  };

  TZeissCziReader() = default;
  ~TZeissCziReader() override;

  // 0 when the file is no CZI; up to 10000 by the share of entries and dimensions it understands.
  static int CanRead(const std::string& fileName);
  static int CanRead(TStream& stream);

  void Close() override;
  const std::vector<TSubBlock>& SubBlocks() const { return subBlocks_; }
  // The layout of a tile scan; inactive for files whose images are single subblocks.
  const TCziMosaic& Mosaic() const { return mosaic_; }

protected:
  int ReadHeader(const std::string& fileName, TStackInfo& stackInfo, TImageInfos& imageInfos) override;
  bool ReadImageData(int index, TByteDynArray& data) override;
  TDirectRead ReadImageDirect(int index, int component, int components, TWordDynArray& plane) override;

private:
  // Where the pixel data of subblock `entry` lies in `stream`; false when the
  // subblock does not fit in the file. Raises when the subblock's own entry
  // gives another stored size (width × height) or pixel type than expected.
  bool LocateData(int entry, int width, int height, TStream& stream, int64_t& dataOffset, int64_t& dataSize);
  // The stored bytes (complex samples still as float pairs) of plane `plane`
  // of subblock `entry`, width × height pixels; false when they cannot be read.
  bool ReadPlaneBytes(TStream& stream, int entry, int plane, int width, int height, TByteDynArray& data);
  // Lays the tiles of image `index` into `frame` (the mosaic's size at
  // `pixelBytes` per pixel); false when a tile cannot be read.
  bool ComposeMosaic(int index, TStream& stream, uint8_t* frame, int pixelBytes);
  // The direct read of a 16-bit grey tile scan whose tiles are stored plainly.
  TDirectRead ReadMosaicDirect(int index, TWordDynArray& plane);

  std::vector<TSubBlock> subBlocks_;
  TCziMosaic mosaic_;
};

// The registry's descriptor of the CZI reader class.
const TReaderClass& ZeissCziReaderClass();

}  // namespace orbelin
