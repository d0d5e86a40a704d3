GalleryWindow {
    page: "cards"
}
