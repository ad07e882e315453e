#pragma once
// The TIFF files the plain TIFF/STK function leaves: compressed, tiled,
// BigTIFF, colour or floating-point pages, and the multi-channel ImageJ
// hyperstacks and OME-TIFF files. libtiff decodes the pages; the pages are
// laid out as channels × frames (positions) by the file's description.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "readers/framework/ReaderClass.h"
#include "readers/framework/SciImageReader.h"
#include "readers/tiff/TiffChannelLayout.h"

namespace orbelin {

class TLibTiffHandle;

class TLibTiffReader : public TSciImageReader {
public:
  TLibTiffReader();
  ~TLibTiffReader() override;

  // kCanReadCertain for a file starting with a classic or BigTIFF header, else 0.
  static int CanRead(const std::string& fileName);

  void Close() override;
  // How the pages were laid out; valid while the reader is open.
  const TTiffChannelLayout& Layout() const { return layout_; }
  // Why the last image read failed; empty after a good one.
  const std::string& LastReadError() const { return lastReadError_; }

protected:
  int ReadHeader(const std::string& fileName, TStackInfo& stackInfo, TImageInfos& imageInfos) override;
  bool ReadImageData(int index, TByteDynArray& data) override;
  // 16-bit samples are decoded straight into the plane.
  TDirectRead ReadImageDirect(int index, int component, int components, TWordDynArray& plane) override;

private:
  void DescribeStack(const std::string& fileName, TStackInfo& stackInfo, TImageInfos& imageInfos) const;

  // libtiff's handle serves one read at a time.
  std::mutex handleMutex_;
  std::unique_ptr<TLibTiffHandle> handle_;
  std::vector<TTiffPage> pages_;
  TTiffChannelLayout layout_;
  std::string lastReadError_;
};

// The registry's descriptor of the libtiff-based reader class.
const TReaderClass& LibTiffReaderClass();

}  // namespace orbelin
