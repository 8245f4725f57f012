/*
 * Implements PngWriter over the Windows Imaging Component. The PNG encoder writes into a COM
 * stream on global memory, and finish commits the frame and the encoder and then copies the
 * stream's bytes into a string. Each failure names its step and sets failed, so later calls return
 * false. State's members are destroyed in the reverse order of their declaration, which releases
 * the frame, encoder, WIC stream and factory before the memory stream, and ends COM last.
 */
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
  // The result is kept to decide whether COM may be ended on destruction.
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComScope() {
    // Only a successful start is balanced by CoUninitialize.
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  bool usable() const {
    // RPC_E_CHANGED_MODE means COM already runs on this thread in another mode. It can still be
    // used, but this scope must not end it, which holds because that code is not SUCCEEDED.
    return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE;
  }

 private:
  HRESULT result_;
};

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

// The encoder's objects, released in the reverse order of their making.
struct PngWriter::State {
  // Declared first, so it is destroyed after every interface below has been released.
  ComScope com;
  ComPtr<IStream> memory;
  std::string bytes;
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  std::vector<BYTE> rows;
  int written = 0;
  bool failed = false;

  // Releases nothing: the objects go when the writer is destroyed.
  bool fail(std::string* error, const char* why) {
    *error = why;
    failed = true;
    return false;
  }
};

PngWriter::PngWriter() : state_(new State) {}

PngWriter::~PngWriter() = default;

const std::string& PngWriter::bytes() const { return state_->bytes; }

// Each step's failure names the step.
bool PngWriter::open(int width, int height, std::string* error) {
  State& s = *state_;
  if (!s.com.usable()) return s.fail(error, "COM cannot be started");
  // With no memory given, the stream allocates its own; TRUE frees it when the stream is released.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, s.memory.out()))) {
    return s.fail(error, "cannot be encoded as PNG: out of memory");
  }
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr,
                              CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(s.factory.out())))) {
    return s.fail(error, "the Windows Imaging Component is not available");
  }
  if (FAILED(s.factory->CreateStream(s.stream.out())) ||
      FAILED(s.stream->InitializeFromIStream(s.memory.get()))) {
    return s.fail(error, "cannot be encoded as PNG");
  }
  ComPtr<IPropertyBag2> options;
  // SetPixelFormat may replace the requested format with one the encoder supports. The check below
  // refuses anything but 24bppBGR, the layout that write produces.
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(s.factory->CreateEncoder(GUID_ContainerFormatPng, nullptr,
                                      s.encoder.out())) ||
      FAILED(s.encoder->Initialize(s.stream.get(), WICBitmapEncoderNoCache)) ||
      FAILED(s.encoder->CreateNewFrame(s.frame.out(), options.out()))) {
    return s.fail(error, "the PNG encoder refused the picture");
  }
  // One filter on every row, not the encoder's trial of each.
  PROPBAG2 option = {};
  option.pstrName = const_cast<LPOLESTR>(L"FilterOption");
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_UI1;
  value.bVal = WICPngFilterSub;
  // The options go to the frame whether or not the filter was written into them.
  if (options.get()) options->Write(1, &option, &value);
  if (FAILED(s.frame->Initialize(options.get())) ||
      FAILED(s.frame->SetSize(static_cast<UINT>(width),
                              static_cast<UINT>(height))) ||
      FAILED(s.frame->SetPixelFormat(&format)) ||
      !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
    return s.fail(error, "the PNG encoder refused the picture");
  }
  return true;
}

bool PngWriter::write(const Pixels& picture, int rows, std::string* error) {
  State& s = *state_;
  if (s.failed) return false;
  const UINT width = static_cast<UINT>(picture.width);
  // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15+3) & ~3 gives 16.
  const UINT stride = (3 * width + 3) & ~3u;
  // Zeroed, so the padding bytes have a value.
  s.rows.assign(static_cast<size_t>(stride) * static_cast<size_t>(rows), 0);
  for (int r = 0; r < rows; ++r) {
    BYTE* out = s.rows.data() + static_cast<size_t>(r) * stride;
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t p = picture.at(x, s.written + r);
      // Bytes are stored blue, green, red, as 24bppBGR lays them out.
      out[3 * x] = static_cast<BYTE>(p);
      out[3 * x + 1] = static_cast<BYTE>(p >> 8);
      out[3 * x + 2] = static_cast<BYTE>(p >> 16);
    }
  }
  // A band of no rows calls no encoder.
  if (rows > 0 && FAILED(s.frame->WritePixels(static_cast<UINT>(rows), stride,
                                              static_cast<UINT>(s.rows.size()),
                                              s.rows.data()))) {
    return s.fail(error, "cannot be encoded as PNG");
  }
  // Advances only after the rows were written.
  s.written += rows;
  return true;
}

bool PngWriter::finish(std::string* error) {
  State& s = *state_;
  if (s.failed) return false;
  // The frame is committed before the encoder, the order the Imaging Component requires.
  if (FAILED(s.frame->Commit()) || FAILED(s.encoder->Commit())) {
    return s.fail(error, "cannot be encoded as PNG");
  }
  // The stream holds the whole file only after both commits, so the bytes are copied only now.
  if (!bytesOf(s.memory.get(), &s.bytes)) {
    return s.fail(error, "cannot be encoded as PNG: out of memory");
  }
  return true;
}

}  // namespace scrpack
