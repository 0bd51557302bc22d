/*
 * Turns one packed address record into a shortcut; converting the same record twice requests a
 * separate identifier each time.
 */
#include "shortcuts/shortcut_from_coded_url.h"

#include "model/item_access_spec.h"
#include "model/shortcut_services.h"

#include <boost/make_shared.hpp>

Utilities::required_ptr<Shortcut> ShortcutFromCodedURL(const CodedURL& record)
{
    return boost::make_shared<Shortcut>(std::string(CodedURLName(record)), ItemAccessSpecFromCodedURL(record),
                                        NewShortcutID());
}
