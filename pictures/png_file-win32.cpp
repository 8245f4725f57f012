#include <wincodec.h>
#include <windows.h>

#include <string>
#include <vector>

#include "pictures/png_file.h"

namespace scrpack {
namespace {

// Releases a COM interface when it goes out of scope.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (p_) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T** out() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// COM for this thread, for as long as the writer runs.
class ComScope {
 public:
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  bool usable() const {
    return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE;
  }

 private:
  HRESULT result_;
};

// Each step's failure names the step.
bool encode(IStream* target, const Pixels& picture, std::string* error) {
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr,
                              CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.out())))) {
    *error = "the Windows Imaging Component is not available";
    return false;
  }
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  if (FAILED(factory->CreateStream(stream.out())) ||
      FAILED(stream->InitializeFromIStream(target))) {
    *error = "cannot be encoded as PNG";
    return false;
  }
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  const UINT width = static_cast<UINT>(picture.width);
  const UINT height = static_cast<UINT>(picture.height);
  if (FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr,
                                    encoder.out())) ||
      FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.out(), nullptr)) ||
      FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(width, height)) ||
      FAILED(frame->SetPixelFormat(&format)) ||
      !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
    *error = "the PNG encoder refused the picture";
    return false;
  }
  const UINT stride = (3 * width + 3) & ~3u;
  std::vector<BYTE> rows(static_cast<size_t>(stride) * height);
  for (int y = 0; y < picture.height; ++y) {
    BYTE* out = rows.data() + static_cast<size_t>(y) * stride;
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t p = picture.at(x, y);
      out[3 * x] = static_cast<BYTE>(p);
      out[3 * x + 1] = static_cast<BYTE>(p >> 8);
      out[3 * x + 2] = static_cast<BYTE>(p >> 16);
    }
  }
  if (FAILED(frame->WritePixels(height, stride, static_cast<UINT>(rows.size()),
                                rows.data())) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
    *error = "cannot be encoded as PNG";
    return false;
  }
  return true;
}

// The bytes that |stream| (on memory of its own) holds.
bool bytesOf(IStream* stream, std::string* png) {
  STATSTG stat = {};
  HGLOBAL memory = nullptr;
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) ||
      FAILED(GetHGlobalFromStream(stream, &memory))) {
    return false;
  }
  const void* data = GlobalLock(memory);
  if (!data) return false;
  png->assign(static_cast<const char*>(data),
              static_cast<size_t>(stat.cbSize.QuadPart));
  GlobalUnlock(memory);
  return true;
}

}  // namespace

bool encodePng(const Pixels& picture, std::string* png, std::string* error) {
  png->clear();
  const ComScope com;
  if (!com.usable()) {
    *error = "COM cannot be started";
    return false;
  }
  ComPtr<IStream> memory;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, memory.out()))) {
    *error = "cannot be encoded as PNG: out of memory";
    return false;
  }
  if (!encode(memory.get(), picture, error)) return false;
  if (!bytesOf(memory.get(), png)) {
    *error = "cannot be encoded as PNG: out of memory";
    return false;
  }
  return true;
}

}  // namespace scrpack
