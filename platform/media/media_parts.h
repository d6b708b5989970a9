// The parts of the media module, gathered into its table by module_entry.cpp.
#pragma once

#include "platform/media/media_module.h"

std::unique_ptr<media::IMovieEncoder> NewMovieEncoder();
bool MakeFigure(media::FigureFormat format, const std::string& title, const std::string& fileName,
                int nWidth, int nHeight, const std::function<void()>& paint, std::string* pBytes);
void FigureText(const char* pszText, short nSize);
media::ImportStatus ImportMesh(const std::string& path, media::ImportWhat what,
                               std::size_t nMaxTriangles, media::ImportedMesh* pMesh);
