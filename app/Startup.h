#pragma once
// The start-up decisions of the entry point, free of any window: which locator the program opens
// and at which level.
//
// Contract
// - ResolveStartLocator: with arguments, a locator filled from them (TSessionLocator::
//   fromArguments) becomes the current one when CheckLocators finds its key. Otherwise the clients
//   beside the program are discovered: with at least one, EnsureLocators runs over all of them
//   (upgrade question, version keys), CheckLocators over the first, and the first becomes the
//   current locator (cleared to zeros when not found); with none, a zero-filled locator. Uses
//   reg::Hive::current(); registry failures raise reg::RegistryError.
// - ChooseRootNodeClass: TZelNodeProduct, unless the locator was found: then TZelNodeApp when it
//   names a product, TZelNodeVer when it names a version too, None (the Properties dialog opens
//   instead of the explorer) when it names a session as well.
#include <string>
#include <vector>

#include "store/TSessionLocator.h"

namespace zel {

enum class RootNodeClass { TZelNodeProduct, TZelNodeApp, TZelNodeVer, None };

TSessionLocator ResolveStartLocator(const std::vector<std::string>& arguments);
RootNodeClass ChooseRootNodeClass(const TSessionLocator& locator);
// "products", "application", "version", "session" (for messages and the placeholder window).
const char* RootNodeClassName(RootNodeClass level);

}  // namespace zel
