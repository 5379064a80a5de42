// The SDL presenter, the one CurrentPresenter() answers with by default.
#pragma once

#include "platform/ddraw/presenter.h"

namespace vorn::ddraw {

Presenter& SdlPresenter();

}  // namespace vorn::ddraw
