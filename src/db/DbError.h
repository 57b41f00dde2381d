#pragma once

#include "core/AppError.h"

// A failure of the database: the engine's own text, never a parameter value.
class DbError : public AppError
{
public:
    using AppError::AppError;
};
