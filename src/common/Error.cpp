/*
 * Each call converts the message again into the mutable member, so the returned pointer outlives
 * the call.
 */
#include "Error.h"

const char *RlError::what() const noexcept
{
    m_utf8 = m_message.toUtf8();
    return m_utf8.constData();
}
