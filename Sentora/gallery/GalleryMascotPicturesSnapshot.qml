GalleryMascotsSnapshot {
    flat: true
}
