// varnex-fields.exe: a window of Wine's own Edit controls that do not take
// everything typed into them, as the fields of real programs do:
//   - "plain" (id 1): takes everything;
//   - "suggesting" (id 2): inline autocompletion (IAutoComplete2 with
//     ACO_AUTOAPPEND, as in the Run dialog, address bars and file dialogs)
//     over a few Tibetan words;
//   - "numeric" (id 3): ES_NUMBER, digits only;
//   - "limited" (id 4): EM_LIMITTEXT 3 units;
//   - "filtering" (id 5): a subclass that drops the characters U+0F71 to
//     U+0F87 (vowel signs and marks), as a program's own filter would.
// Window class "VarnexFields". Tests click into a field and type.
#include <objbase.h>
#include <shldisp.h>
#include <shlguid.h>
#include <windows.h>

#include <cwchar>

namespace {

constexpr int kFieldCount = 5;
constexpr int kSuggestingId = 2, kNumericId = 3, kLimitedId = 4, kFilteringId = 5;

// KRA SHIS, KUN, GSUM, GA: words whose first letters the tests type.
const wchar_t* const kWords[] = {L"\u0F40\u0FB2\u0F0B\u0F64\u0F72\u0F66", L"\u0F40\u0F74\u0F53",
                                 L"\u0F42\u0F66\u0F74\u0F58", L"\u0F42"};
constexpr ULONG kWordCount = sizeof kWords / sizeof kWords[0];

// The autocompletion's source: the words above, in order. A COM object ends
// in its own Release, never through a pointer to its interface, which has no
// virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class Words final : public IEnumString {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IEnumString) {
      *object = static_cast<IEnumString*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Next(ULONG count, LPOLESTR* out, ULONG* fetched) override {
    ULONG given = 0;
    while (given < count && next_ < kWordCount) {
      const size_t bytes = (wcslen(kWords[next_]) + 1) * sizeof(wchar_t);
      out[given] = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
      if (out[given] == nullptr) break;
      memcpy(out[given], kWords[next_], bytes);
      ++given;
      ++next_;
    }
    if (fetched != nullptr) *fetched = given;
    return given == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    next_ = next_ + count < kWordCount ? next_ + count : kWordCount;
    return next_ < kWordCount ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    next_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumString** copy) override {
    auto* words = new Words;
    words->next_ = next_;
    *copy = words;
    return S_OK;
  }

 private:
  LONG references_ = 1;
  ULONG next_ = 0;
};
#pragma GCC diagnostic pop

WNDPROC edit_proc = nullptr;

LRESULT CALLBACK FilteringProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CHAR && wparam >= 0x0F71 && wparam <= 0x0F87) return 0;
  return CallWindowProcW(edit_proc, window, message, wparam, lparam);
}

bool AddSuggestions(HWND edit) {
  IAutoComplete2* complete = nullptr;
  if (FAILED(CoCreateInstance(CLSID_AutoComplete, nullptr, CLSCTX_INPROC_SERVER, IID_IAutoComplete2,
                              reinterpret_cast<void**>(&complete)))) {
    return false;
  }
  Words* words = new Words;
  const bool ok = SUCCEEDED(complete->Init(edit, words, nullptr, nullptr)) &&
                  SUCCEEDED(complete->SetOptions(ACO_AUTOAPPEND));
  words->Release();
  complete->Release();  // the edit control keeps it
  return ok;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = L"VarnexFields";
  if (!RegisterClassW(&window_class)) return 1;
  HWND window = CreateWindowExW(0, L"VarnexFields", L"Varnex fields", WS_OVERLAPPEDWINDOW, 40, 40,
                                420, 260, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  for (int id = 1; id <= kFieldCount; ++id) {
    const DWORD style =
        WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | (id == kNumericId ? ES_NUMBER : 0);
    HWND edit =
        CreateWindowExW(0, L"Edit", L"", style, 10, 10 + (id - 1) * 40, 380, 28, window,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (edit == nullptr) return 1;
    if (id == kLimitedId) SendMessageW(edit, EM_LIMITTEXT, 3, 0);
    if (id == kFilteringId) {
      edit_proc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FilteringProc)));
    }
    if (id == kSuggestingId && !AddSuggestions(edit)) return 2;
  }
  ShowWindow(window, SW_SHOW);
  SetFocus(GetDlgItem(window, 1));
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  CoUninitialize();
  return 0;
}
